-- What a request identifier was first used for: method, target and the SHA-256 of the body. A
-- repeat must match; the same identifier on other content is refused instead of being answered
-- with another write's answer. NULL on identifiers kept from before.
ALTER TABLE REQUISICOES ADD COLUMN metodo VARCHAR(10);
ALTER TABLE REQUISICOES ADD COLUMN alvo TEXT;
ALTER TABLE REQUISICOES ADD COLUMN hash_corpo VARCHAR(64);

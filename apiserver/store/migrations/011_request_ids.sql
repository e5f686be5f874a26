-- Writes carry a request identifier; the answer of each stored write is kept for a while, so a
-- repeated request (its answer was lost) gets the first answer instead of writing again.
-- criado_em: seconds since 1970 (UTC).
CREATE TABLE REQUISICOES (
  num_usuario INTEGER NOT NULL,
  id VARCHAR(64) NOT NULL,
  criado_em BIGINT NOT NULL,
  status INTEGER NOT NULL,
  resposta TEXT NOT NULL,
  PRIMARY KEY (num_usuario, id)
);
CREATE INDEX IX_REQUISICOES_Criado ON REQUISICOES (criado_em);

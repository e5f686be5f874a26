-- Raised when a user's password changes, is reset, or the user is deactivated: tokens carry the
-- generation they were issued with, and older ones are refused.
ALTER TABLE T01_USUARI ADD COLUMN T01_GeracaoToken INTEGER NOT NULL DEFAULT 0;

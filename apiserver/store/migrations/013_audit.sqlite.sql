-- One row per changed record: who, when (UTC, ISO 8601 with "Z"), the request's routine, and the
-- values before and after (JSON objects of the columns written; empty for inserts / deletes).
CREATE TABLE AUDITORIA (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  data_hora VARCHAR(30) NOT NULL,
  num_usuario INTEGER NOT NULL DEFAULT 0,
  rotina VARCHAR(100),
  tabela VARCHAR(30) NOT NULL,
  chave BIGINT NOT NULL,
  operacao VARCHAR(1) NOT NULL,
  antes TEXT,
  depois TEXT
);
CREATE INDEX IX_AUDITORIA_Registro ON AUDITORIA (tabela, chave);
CREATE INDEX IX_AUDITORIA_DataHora ON AUDITORIA (data_hora);

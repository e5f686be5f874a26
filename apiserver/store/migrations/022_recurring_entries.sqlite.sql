-- Recurring entries: a receivable or payable written once as a template (T19) and the occurrences
-- generated from it (T20), one row per template and nominal date, whatever runs the generation
-- twice or at once: the unique key decides. An occurrence waits for review (0), was created as an
-- entry (1, with its number), was skipped with a reason (2) or postponed to another due date (3).
-- T19_Gerado is the last nominal date the generation went through: a template's later edits only
-- shape the occurrences after it. See datasets/Recurring.cpp and docs/architecture.md.
CREATE TABLE T19_RECORR (
  T19_NumRecorr INTEGER PRIMARY KEY AUTOINCREMENT,
  T19_Tipo CHAR(1) NOT NULL,
  T19_NumFilial INTEGER NOT NULL REFERENCES T00_FILIAL (T00_NumFilial),
  T19_NumParceiro INTEGER NOT NULL,
  T19_NumPlano INTEGER NOT NULL REFERENCES T09_PLACON (T09_NumPlano),
  T19_NumCC INTEGER NOT NULL REFERENCES T11_CENCUS (T11_NumCC),
  T19_Documento VARCHAR(10),
  T19_Valor NUMERIC(18,2) NOT NULL,
  T19_Obs1 VARCHAR(60) NOT NULL,
  T19_Obs2 VARCHAR(60),
  T19_Frequencia CHAR(1) NOT NULL,
  T19_Dia INTEGER NOT NULL,
  T19_Mes INTEGER NOT NULL DEFAULT 0,
  T19_Inicio TEXT NOT NULL,
  T19_Fim TEXT,
  T19_Quantidade INTEGER NOT NULL DEFAULT 0,
  T19_AdiaFimSemana INTEGER NOT NULL DEFAULT 0,
  T19_Ativo INTEGER NOT NULL DEFAULT 1,
  T19_Gerado TEXT,
  T19_NumUsuario INTEGER NOT NULL,
  T19_Versao INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_T19_Filial ON T19_RECORR (T19_NumFilial, T19_Tipo);
CREATE TABLE T20_RECOCO (
  T20_NumOcorr INTEGER PRIMARY KEY AUTOINCREMENT,
  T20_NumRecorr INTEGER NOT NULL,
  T20_Data TEXT NOT NULL,
  T20_Vencimento TEXT NOT NULL,
  T20_Estado INTEGER NOT NULL,
  T20_NumTitulo INTEGER,
  T20_Aviso VARCHAR(200),
  T20_Motivo VARCHAR(120),
  T20_NumUsuario INTEGER,
  T20_DataHora VARCHAR(30) NOT NULL,
  T20_Versao INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_T20_Ocorrencia ON T20_RECOCO (T20_NumRecorr, T20_Data);
CREATE INDEX IX_T20_Estado ON T20_RECOCO (T20_Estado, T20_Vencimento);

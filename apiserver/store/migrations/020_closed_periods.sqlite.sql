-- Closed periods: per branch, the last day no entry or transfer may be written on (T15); every
-- change of that date with who, when and why (T16); and the exceptions that let one user write in
-- a branch's closed period until they expire (T17). Times are UTC text 'yyyy-MM-dd HH:mm:ss'.
-- The rule is enforced by the server (datasets/ClosedPeriods.cpp); see docs/architecture.md.
CREATE TABLE T15_FECHAM (
  T15_NumFilial INTEGER PRIMARY KEY REFERENCES T00_FILIAL (T00_NumFilial),
  T15_Data DATE NOT NULL
);
CREATE TABLE T16_FECHIS (
  T16_NumHist INTEGER PRIMARY KEY AUTOINCREMENT,
  T16_NumFilial INTEGER NOT NULL,
  T16_DataHora TIMESTAMP NOT NULL,
  T16_NumUsuario INTEGER NOT NULL,
  T16_De DATE,
  T16_Para DATE,
  T16_Motivo VARCHAR(200)
);
CREATE INDEX IX_T16_Filial ON T16_FECHIS (T16_NumFilial, T16_NumHist);
CREATE TABLE T17_FECEXC (
  T17_NumExcecao INTEGER PRIMARY KEY AUTOINCREMENT,
  T17_NumFilial INTEGER NOT NULL,
  T17_NumUsuario INTEGER NOT NULL,
  T17_Ate TIMESTAMP NOT NULL,
  T17_Motivo VARCHAR(200) NOT NULL,
  T17_Criacao TIMESTAMP NOT NULL,
  T17_NumUsuarioAdm INTEGER NOT NULL
);
CREATE INDEX IX_T17_Usuario ON T17_FECEXC (T17_NumUsuario, T17_NumFilial, T17_Ate);

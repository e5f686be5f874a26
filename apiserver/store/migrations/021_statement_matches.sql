-- What each reconciled line of a statement matches: one row per entry or transfer (a collection
-- credit may stand for several entries settled that day). An entry is matched at most once per
-- account and layer: the account's movements (an OFX statement, 'M') and the titles' events (a
-- collection return, 'T') are two views of the same money, so a title settled by the return may
-- still be matched by the statement's credit. A line that settled an entry keeps the entry's
-- version after the settlement, the remainder it left open (and that one's version) and the
-- settlement's columns as they were before, so the settlement can be undone while nothing has
-- touched it since.
CREATE TABLE T18_EXTTIT (
  T18_NumLinha INTEGER NOT NULL,
  T18_NumBanco INTEGER NOT NULL,
  T18_Camada CHAR(1) NOT NULL,
  T18_Tipo CHAR(1) NOT NULL,
  T18_NumTitulo INTEGER NOT NULL,
  T18_Quitou INTEGER NOT NULL DEFAULT 0,
  T18_Versao INTEGER,
  T18_Restante INTEGER,
  T18_VersaoRestante INTEGER,
  T18_Antes TEXT,
  PRIMARY KEY (T18_NumLinha, T18_Tipo, T18_NumTitulo)
);
CREATE UNIQUE INDEX UX_T18_Titulo ON T18_EXTTIT (T18_NumBanco, T18_Camada, T18_Tipo, T18_NumTitulo);
CREATE INDEX IX_T18_Titulo ON T18_EXTTIT (T18_Tipo, T18_NumTitulo);

INSERT INTO T18_EXTTIT (T18_NumLinha, T18_NumBanco, T18_Camada, T18_Tipo, T18_NumTitulo, T18_Quitou)
SELECT l.T14_NumLinha, l.T14_NumBanco, CASE WHEN e.T13_Formato = 'OFX' THEN 'M' ELSE 'T' END, l.T14_Tipo,
       l.T14_NumTitulo, CASE WHEN l.T14_Estado = 2 THEN 1 ELSE 0 END
  FROM T14_EXTLIN l JOIN T13_EXTRATO e ON e.T13_NumExtrato = l.T14_NumExtrato
 WHERE l.T14_Estado IN (1, 2) AND l.T14_NumTitulo IS NOT NULL AND l.T14_Tipo IS NOT NULL;

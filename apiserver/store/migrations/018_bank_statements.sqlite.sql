-- Imported bank statements and collection returns, and each of their lines with its state of
-- reconciliation. A line is kept once per bank account: its key is the bank's identifier of the
-- transaction when the file gives a unique one, else its date, amount and order among the lines
-- of that date and amount (see datasets/BankStatements.cpp). A collection return's line holds the
-- amount credited to the account (T14_Valor), the title's face value and the bank's fee.
CREATE TABLE T13_EXTRATO (
  T13_NumExtrato INTEGER PRIMARY KEY AUTOINCREMENT,
  T13_NumBanco INTEGER NOT NULL,
  T13_Formato VARCHAR(10) NOT NULL,
  T13_Arquivo VARCHAR(200),
  T13_DataInicio DATE,
  T13_DataFim DATE,
  T13_SaldoFinal NUMERIC(18,2),
  T13_DataSaldo DATE,
  T13_Importacao TIMESTAMP NOT NULL,
  T13_NumUsuario INTEGER NOT NULL,
  T13_Linhas INTEGER NOT NULL DEFAULT 0,
  T13_Repetidas INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_T13_Banco ON T13_EXTRATO (T13_NumBanco, T13_NumExtrato);
CREATE TABLE T14_EXTLIN (
  T14_NumLinha INTEGER PRIMARY KEY AUTOINCREMENT,
  T14_NumExtrato INTEGER NOT NULL,
  T14_NumBanco INTEGER NOT NULL,
  T14_Chave VARCHAR(160) NOT NULL,
  T14_Linha INTEGER NOT NULL,
  T14_Data DATE NOT NULL,
  T14_Valor NUMERIC(18,2) NOT NULL,
  T14_ValorTitulo NUMERIC(18,2),
  T14_Tarifa NUMERIC(18,2),
  T14_Identificador VARCHAR(60),
  T14_Documento VARCHAR(30),
  T14_Historico VARCHAR(120),
  T14_Estado INTEGER NOT NULL DEFAULT 0,
  T14_Tipo CHAR(1),
  T14_NumTitulo INTEGER,
  T14_NumUsuario INTEGER,
  T14_Motivo VARCHAR(120)
);
CREATE UNIQUE INDEX UX_T14_Chave ON T14_EXTLIN (T14_NumBanco, T14_Chave);
CREATE INDEX IX_T14_Extrato ON T14_EXTLIN (T14_NumExtrato, T14_Linha);

-- The movements of an account in a period (cash flow, account movement, transfers of an account)
-- read the settled entries and transfers by (account, date). On PostgreSQL the rows of a month
-- lie on as many table pages as there are rows, so the columns these reports print ride in the
-- (account, date, amount) indexes too and a month is read from the index alone. The key columns
-- stay as they were: the balances before a day still sum them without reading the tables.
DROP INDEX IX_T06_NumBanco;
CREATE INDEX IX_T06_NumBanco ON T06_ARECEB (T06_NumBanco, T06_Quitacao, T06_Recebido)
  INCLUDE (T06_NumCliente, T06_NumPlano, T06_Documento, T06_Parcela, T06_Obs1, T06_Obs2);
DROP INDEX IX_T07_NumBanco;
CREATE INDEX IX_T07_NumBanco ON T07_APAGAR (T07_NumBanco, T07_Quitacao, T07_Pago)
  INCLUDE (T07_NumFornec, T07_NumPlano, T07_Documento, T07_Parcela, T07_Obs1, T07_Obs2, T07_Cheque);
DROP INDEX IX_T12_NumBanco_D;
CREATE INDEX IX_T12_NumBanco_D ON T12_TRANSF (T12_NumBanco_D, T12_Data, T12_Total)
  INCLUDE (T12_NumBanco_C, T12_Obs1, T12_Obs2, T12_Cheque);
DROP INDEX IX_T12_NumBanco_C;
CREATE INDEX IX_T12_NumBanco_C ON T12_TRANSF (T12_NumBanco_C, T12_Data, T12_Total)
  INCLUDE (T12_NumBanco_D, T12_Obs1, T12_Obs2, T12_Cheque);

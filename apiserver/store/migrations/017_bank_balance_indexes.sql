-- Bank balances before a day are sums per account over the movements dated before it: with the
-- amount in the (account, date) indexes the sums never read the tables.
DROP INDEX IX_T06_NumBanco;
CREATE INDEX IX_T06_NumBanco ON T06_ARECEB (T06_NumBanco, T06_Quitacao, T06_Recebido);
DROP INDEX IX_T07_NumBanco;
CREATE INDEX IX_T07_NumBanco ON T07_APAGAR (T07_NumBanco, T07_Quitacao, T07_Pago);
DROP INDEX IX_T12_NumBanco_D;
CREATE INDEX IX_T12_NumBanco_D ON T12_TRANSF (T12_NumBanco_D, T12_Data, T12_Total);
DROP INDEX IX_T12_NumBanco_C;
CREATE INDEX IX_T12_NumBanco_C ON T12_TRANSF (T12_NumBanco_C, T12_Data, T12_Total);
-- The deleted transfers are listed by date.
CREATE INDEX IX_T12E_DataExc ON T12_EXCLUI (T12_Data);

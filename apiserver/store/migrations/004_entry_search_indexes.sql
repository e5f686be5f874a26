-- Searches by partner initials start from the partners whose names match and read their entries
-- of the branch by due date.
DROP INDEX IX_T06_NumCliente;
CREATE INDEX IX_T06_Cliente ON T06_ARECEB (T06_NumCliente, T06_NumFilial, T06_Vencimento);
DROP INDEX IX_T07_NumFornec;
CREATE INDEX IX_T07_Fornec ON T07_APAGAR (T07_NumFornec, T07_NumFilial, T07_Vencimento);

-- The dashboard and the charts total the open amounts by due date and the settled amounts by
-- settlement date of one branch: with the amount in the index they never read the table.
DROP INDEX IX_T06_Abertos;
CREATE INDEX IX_T06_Abertos ON T06_ARECEB (T06_NumFilial, T06_Vencimento, T06_Total) WHERE T06_Quitacao IS NULL;
DROP INDEX IX_T07_Abertos;
CREATE INDEX IX_T07_Abertos ON T07_APAGAR (T07_NumFilial, T07_Vencimento, T07_Total) WHERE T07_Quitacao IS NULL;
DROP INDEX IX_T06_Quitacao;
CREATE INDEX IX_T06_Quitacao ON T06_ARECEB (T06_NumFilial, T06_Quitacao, T06_Recebido);
DROP INDEX IX_T07_Quitacao;
CREATE INDEX IX_T07_Quitacao ON T07_APAGAR (T07_NumFilial, T07_Quitacao, T07_Pago);

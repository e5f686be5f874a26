-- The chooser lists of clients and suppliers (every row, in name order) read only these
-- columns: an index holding them all is scanned in order without touching the table.
DROP INDEX IX_T04_NomeBusca;
CREATE INDEX IX_T04_Lookup ON T04_CLIENT (T04_NomeBusca, T04_NumCliente, T04_Cliente, T04_NumFilial, T04_Desativado);
DROP INDEX IX_T05_NomeBusca;
CREATE INDEX IX_T05_Lookup ON T05_FORNEC (T05_NomeBusca, T05_NumFornec, T05_Fornecedor, T05_NumFilial, T05_Desativado);

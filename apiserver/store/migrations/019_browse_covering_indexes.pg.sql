-- The browses of settled entries (by settlement date, one branch) and of transfers (by date) read
-- a month in date order. With every column they show in the index, a month is read in sequence
-- from the index instead of one table page per row (the rows of a month are spread over the whole
-- table). The transfers' date index is replaced by its covering form.
CREATE INDEX IX_T06_QuitadosCobre ON T06_ARECEB (T06_NumFilial, T06_Quitacao, T06_NumTitulo) INCLUDE
  (T06_NumCliente, T06_NumPlano, T06_NumCC, T06_NumBanco, T06_Emissao, T06_Vencimento, T06_Documento, T06_Valor,
  T06_Juros, T06_Total, T06_Recebido, T06_OrigParcial, T06_Parcela, T06_Obs1, T06_Obs2, T06_Versao)
  WHERE T06_Quitacao IS NOT NULL;
CREATE INDEX IX_T07_QuitadosCobre ON T07_APAGAR (T07_NumFilial, T07_Quitacao, T07_NumTitulo) INCLUDE
  (T07_NumFornec, T07_NumPlano, T07_NumCC, T07_NumBanco, T07_Emissao, T07_Vencimento, T07_Documento, T07_Valor,
  T07_Juros, T07_Total, T07_Pago, T07_OrigParcial, T07_Parcela, T07_Obs1, T07_Obs2, T07_Cheque, T07_Versao)
  WHERE T07_Quitacao IS NOT NULL;
CREATE INDEX IX_T12_DataCobre ON T12_TRANSF (T12_Data, T12_NumTransf) INCLUDE (T12_NumBanco_D, T12_NumBanco_C,
  T12_Obs1, T12_Obs2, T12_Total, T12_Cheque, T12_Versao);
DROP INDEX IX_T12_Data;

-- Deleted settled entries and transfers keep the name of the user who deleted them, as it was
-- then: the user may be renamed or removed later.
ALTER TABLE T06_EXCLUI ADD COLUMN T06_UsuarioExc VARCHAR(30);
ALTER TABLE T07_EXCLUI ADD COLUMN T07_UsuarioExc VARCHAR(30);
ALTER TABLE T12_EXCLUI ADD COLUMN T12_UsuarioExc VARCHAR(30);

-- The browse forms, the dashboard and the charts read the open entries of one branch by due date:
-- most entries are settled, so an index of the open ones alone stays small.
CREATE INDEX IX_T06_Abertos ON T06_ARECEB (T06_NumFilial, T06_Vencimento) WHERE T06_Quitacao IS NULL;
CREATE INDEX IX_T07_Abertos ON T07_APAGAR (T07_NumFilial, T07_Vencimento) WHERE T07_Quitacao IS NULL;

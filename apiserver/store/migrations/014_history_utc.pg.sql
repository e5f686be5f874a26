-- History times in UTC with their zone (the server's sessions run in UTC).
ALTER TABLE HISTORICO ALTER COLUMN data_hora TYPE TIMESTAMPTZ USING data_hora AT TIME ZONE 'UTC';

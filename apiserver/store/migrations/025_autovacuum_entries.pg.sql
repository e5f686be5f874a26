-- The browses and reports read the entries and transfers from covering indexes, which answer
-- without visiting the table only for pages vacuumed since they last changed. By default
-- autovacuum waits for a fifth of a table to change: on a million receivables, two hundred
-- thousand settlements and edits, while every page they touched is read row by row (a month's
-- cash flow after 5,000 settlements: 59 → 107 ms). These tables are vacuumed every 5,000 changed
-- rows instead; a vacuum reads only the pages changed since the last one.
ALTER TABLE T06_ARECEB SET (autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 5000);
ALTER TABLE T07_APAGAR SET (autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 5000);
ALTER TABLE T12_TRANSF SET (autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 5000);

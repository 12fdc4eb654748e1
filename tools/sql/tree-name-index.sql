-- Tree names in the order of the case-insensitive collation, so that a name
-- search whose pattern begins with plain text reads only the names starting
-- with that text instead of every row of STROM.
CREATE INDEX STROM_NAZEV_CI ON STROM COMPUTED BY (NAZEV COLLATE UNICODE_CI);
COMMIT;

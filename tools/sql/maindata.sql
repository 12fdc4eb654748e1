/* The shared database "System": tables of common.sql plus these. */
CREATE TABLE SPRAVCI (
  IDSPRAVCI INTEGER NOT NULL PRIMARY KEY,
@PERSONAL@
);

CREATE TABLE LASTUPDATE (
  ID    INTEGER NOT NULL PRIMARY KEY,
  VERZE CISLO
);
INSERT INTO LASTUPDATE (ID, VERZE) VALUES (1, 0);

/* Row 0: the template page above folder pages and update overviews;
   rows -1 and -2: the pages of the favourites and the history roots. */
INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDTYPDOKUMENTU, IDSPRAVCI, SMAZANO)
  VALUES (0, 'template', 'Template page', 1, 0, 0);
INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDTYPDOKUMENTU, IDSPRAVCI, SMAZANO)
  VALUES (-1, 'favorites', 'Favorites', 1, 0, 0);
INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDTYPDOKUMENTU, IDSPRAVCI, SMAZANO)
  VALUES (-2, 'history', 'History', 1, 0, 0);
COMMIT;

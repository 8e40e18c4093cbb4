-- The sample game's configuration tables. The build turns this into the SQLite database that
-- zarn-pack packs as Config/Config. Cells are texts in the en-US rules: lists are separated by
-- ";", pairs by "_".
CREATE TABLE Heroes (
	Id INTEGER PRIMARY KEY,
	Name TEXT NOT NULL,
	Title TEXT NOT NULL,
	Skills TEXT NOT NULL,
	Upgrades TEXT NOT NULL
);
INSERT INTO Heroes VALUES (1, 'Arin', 'hero_title', '3;5', '1_2;3_4');
INSERT INTO Heroes VALUES (2, 'Bree', 'hero_title_bree', '2;7;9', '2_5');
INSERT INTO Heroes VALUES (3, 'Cato', 'hero_title_cato', '4', '1_1;2_3;5_8');

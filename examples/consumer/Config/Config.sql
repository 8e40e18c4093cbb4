-- The game's tables; the build makes the SQLite database that is packed as Config/Config.
CREATE TABLE Levels (
	Id INTEGER PRIMARY KEY,
	Name TEXT NOT NULL
);
INSERT INTO Levels VALUES (1, 'Meadow');
INSERT INTO Levels VALUES (2, 'Cave');

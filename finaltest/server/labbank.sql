-- The lab's question bank on a PostgreSQL server: the tables and the rights of the two roles.
-- Run it once, as the server's administrator, in the course's database:
--
--   psql -d course -v reader=course_reader -v writer=course_writer -f labbank.sql
--
-- The roles must exist (CREATE ROLE course_reader LOGIN PASSWORD '…'; the same for the writer).
-- The teacher's computer connects as the writer, who may add, change and remove questions and
-- read the results journal. Students' computers connect as the reader, who may only sit the test
-- through the two functions of labexam.sql: the server draws the questions and grades the
-- answers, so neither the keys nor the journal are ever within the reader's reach.
-- A database made by an earlier labbank.sql is brought up to date by labbank-upgrade.sql.

\set ON_ERROR_STOP on

CREATE TABLE Test (
    -- Numbers come from the table, one more each time, and are never given twice.
    Nomer BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    Vopros VARCHAR(200),
    OtvetA VARCHAR(200),
    OtvetB VARCHAR(200),
    OtvetC VARCHAR(200),
    OtvetD VARCHAR(200),
    OtvetE VARCHAR(200),
    Otvet VARCHAR(2)
);

REVOKE ALL ON Test FROM PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE ON Test TO :"writer";
-- The bank tool reads the last number given when it copies the bank into a file, and sets the
-- next one when it copies a bank with its numbers onto the server.
GRANT USAGE, SELECT, UPDATE ON SEQUENCE test_nomer_seq TO :"writer";

-- The results journal: the server's check of an attempt adds a row for every check made by a
-- student who gave a name (Journal=on in test.ini); only the teacher's computer reads them.
CREATE TABLE Journal (
    Nomer BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    Attempt VARCHAR(40) NOT NULL,
    CheckNo INTEGER NOT NULL,
    Student VARCHAR(100) NOT NULL,
    Grp VARCHAR(100) NOT NULL,
    Computer VARCHAR(255) NOT NULL,
    Began VARCHAR(30) NOT NULL,
    Checked VARCHAR(30) NOT NULL,
    Correct INTEGER NOT NULL,
    Mark INTEGER NOT NULL,
    Questions VARCHAR(500) NOT NULL,
    Answers VARCHAR(100) NOT NULL,
    Keys VARCHAR(100) NOT NULL
);

REVOKE ALL ON Journal FROM PUBLIC;
GRANT SELECT ON Journal TO :"writer";

\ir labexam.sql

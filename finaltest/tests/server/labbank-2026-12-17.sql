-- The lab's question bank on a PostgreSQL server: the table Test and the rights of the two
-- roles. Run it once, as the server's administrator, in the course's database:
--
--   psql -d course -v reader=course_reader -v writer=course_writer -f labbank.sql
--
-- The roles must exist (CREATE ROLE course_reader LOGIN PASSWORD '…'; the same for the writer).
-- Students' computers connect as the reader, who may only read; the teacher's computer connects
-- as the writer, who may add, change and remove questions.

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
GRANT SELECT ON Test TO :"reader";
GRANT SELECT, INSERT, UPDATE, DELETE ON Test TO :"writer";
-- The bank tool reads the last number given when it copies the bank into a file, and sets the
-- next one when it copies a bank with its numbers onto the server.
GRANT SELECT ON SEQUENCE test_nomer_seq TO :"reader";
GRANT USAGE, SELECT, UPDATE ON SEQUENCE test_nomer_seq TO :"writer";

-- The results journal, when a teacher turns it on (Journal=on in test.ini): the students'
-- computers add a row for every check, and only the teacher's computer reads them.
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
GRANT INSERT ON Journal TO :"reader";
GRANT SELECT ON Journal TO :"writer";

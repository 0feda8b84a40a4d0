-- Brings a lab's database made by an earlier labbank.sql up to date, keeping every question,
-- its number, the next number and every journal row. Run it once, as the server's
-- administrator, in the course's database, with the same roles as then:
--
--   psql -d course -v reader=course_reader -v writer=course_writer -f labbank-upgrade.sql
--
-- The reader loses every right on the questions and on the journal: from now on students'
-- computers sit the test through the server's own draw and check (labexam.sql), which keep the
-- keys and write the journal on the server. Run in one transaction: all of it or nothing.

\set ON_ERROR_STOP on
\set ON_ERROR_ROLLBACK off

BEGIN;

REVOKE ALL ON Test FROM :"reader";
REVOKE ALL ON SEQUENCE test_nomer_seq FROM :"reader";
REVOKE ALL ON Journal FROM :"reader";
REVOKE ALL ON Test, Journal FROM PUBLIC;
REVOKE ALL ON SEQUENCE test_nomer_seq FROM PUBLIC;

\ir labexam.sql

COMMIT;

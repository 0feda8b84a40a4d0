-- The final test sat on the server: the draw of an attempt's questions and the check of its
-- answers, as two functions that run with the rights of their owner (the administrator who runs
-- this script). A student's computer may call them and do nothing else: the keys stay in the
-- server, the check compares, and the journal row of a check is written in the same transaction
-- as the check itself. Included by labbank.sql and labbank-upgrade.sql; not run on its own.

-- Nobody but the administrator makes anything in the course's schema, so that no role can lay
-- a table or a function of its own in the way of the ones below. Their own search path is fixed
-- to this schema, and pg_temp last, where a role's temporary objects shadow nothing.
SELECT current_schema() AS exam_schema \gset
REVOKE CREATE ON SCHEMA :"exam_schema" FROM PUBLIC;
GRANT USAGE ON SCHEMA :"exam_schema" TO :"reader", :"writer";

-- The attempts the server drew: their questions and those questions' keys as they were at the
-- draw (an attempt keeps its twenty questions whatever happens to the bank meanwhile), and how
-- many checks were made of it. An attempt's id is the server's random one: a student's computer
-- learns only its own.
CREATE TABLE IF NOT EXISTS ExamAttempt (
    Id UUID PRIMARY KEY,
    Began TIMESTAMPTZ NOT NULL,
    Questions BIGINT[] NOT NULL,
    Keys VARCHAR(2)[] NOT NULL,
    Checks INTEGER NOT NULL DEFAULT 0
);

-- Every check graded, by the id its computer gave it: a check sent again after the connection
-- broke (the server wrote it, the answer was lost) gets the grade it got then and writes no
-- second journal row.
CREATE TABLE IF NOT EXISTS ExamCheck (
    Id UUID PRIMARY KEY,
    Attempt UUID NOT NULL REFERENCES ExamAttempt (Id) ON DELETE CASCADE,
    CheckNo INTEGER NOT NULL,
    Correct INTEGER NOT NULL,
    Mark INTEGER NOT NULL
);

REVOKE ALL ON ExamAttempt, ExamCheck FROM PUBLIC;

-- Draws the twenty questions of a new attempt, each uniformly among the questions in the bank and
-- all different, records the attempt, and returns its id with the questions in their order,
-- without their keys. No row at all: the bank holds fewer than twenty questions.
CREATE OR REPLACE FUNCTION course_draw()
RETURNS TABLE (attempt UUID, nomer BIGINT, vopros VARCHAR, otveta VARCHAR, otvetb VARCHAR,
               otvetc VARCHAR, otvetd VARCHAR, otvete VARCHAR)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = :"exam_schema", pg_temp
AS $$
DECLARE
    draw_size CONSTANT INTEGER := 20;
    -- Misses of a guessed number before the draw picks by rank instead: a bank with few gaps
    -- never gets there, one with many would otherwise guess for long.
    max_misses CONSTANT INTEGER := 200;
    -- Guesses looked up at a time beyond those still needed, so that a few misses cost no
    -- second look.
    spare CONSTANT INTEGER := 8;
    low BIGINT;
    high BIGINT;
    total BIGINT;
    guess BIGINT;
    guesses BIGINT[];
    guessed INTEGER;
    picked BIGINT[];
    new_id UUID := gen_random_uuid();
BEGIN
    -- A question removed between its pick and its reading makes the draw start again.
    FOR tries IN 1..5 LOOP
        SELECT min(t.Nomer), max(t.Nomer) INTO low, high FROM Test t;
        IF low IS NULL THEN
            RETURN;
        END IF;
        -- A number guessed in the range of numbers is taken when a question bears it and it is
        -- not drawn yet: each taken number is thus uniform among the questions still free.
        -- Guesses are looked up in batches and taken in the order they were made, which draws
        -- exactly as looking them up one by one would.
        picked := '{}';
        guessed := 0;
        WHILE cardinality(picked) < draw_size AND guessed - cardinality(picked) < max_misses LOOP
            SELECT array_agg(low + floor(random() * (high - low + 1))::BIGINT) INTO guesses
                FROM generate_series(1, draw_size - cardinality(picked) + spare);
            SELECT picked || coalesce(array_agg(f.n ORDER BY f.i), '{}') INTO picked
                FROM (SELECT g.n, min(g.i) AS i
                      FROM unnest(guesses) WITH ORDINALITY AS g (n, i)
                      WHERE g.n <> ALL (picked) AND EXISTS (SELECT 1 FROM Test t WHERE t.Nomer = g.n)
                      GROUP BY g.n) AS f;
            guessed := guessed + cardinality(guesses);
        END LOOP;
        picked := picked[1:draw_size];
        IF cardinality(picked) < draw_size THEN
            SELECT count(*) INTO total FROM Test;
            IF total < draw_size THEN
                RETURN;
            END IF;
            WHILE cardinality(picked) < draw_size LOOP
                SELECT t.Nomer INTO guess FROM Test t ORDER BY t.Nomer
                    OFFSET floor(random() * total)::BIGINT LIMIT 1;
                IF guess IS NOT NULL AND guess <> ALL (picked) THEN
                    picked := picked || guess;
                END IF;
            END LOOP;
        END IF;
        INSERT INTO ExamAttempt (Id, Began, Questions, Keys)
            SELECT new_id, now(), picked, array_agg(t.Otvet ORDER BY p.i)
            FROM unnest(picked) WITH ORDINALITY AS p (n, i) JOIN Test t ON t.Nomer = p.n
            HAVING count(*) = draw_size;
        IF FOUND THEN
            RETURN QUERY
                SELECT new_id, t.Nomer, t.Vopros, t.OtvetA, t.OtvetB, t.OtvetC, t.OtvetD, t.OtvetE
                FROM unnest(picked) WITH ORDINALITY AS p (n, i) JOIN Test t ON t.Nomer = p.n
                ORDER BY p.i;
            RETURN;
        END IF;
    END LOOP;
    RAISE EXCEPTION 'questions are removed faster than they can be drawn'
        USING ERRCODE = 'CE001';
END
$$;

-- Grades the letters marked for an attempt's questions, in their order, against the keys the
-- attempt drew, records the check, and returns how many were right, the mark and the check's
-- number within its attempt. With a student's name the check is written in the journal too. A
-- check already graded under its id returns what it got then. Refused: an attempt never drawn,
-- a letter count other than the attempt's, a letter other than A, B, C, D.
CREATE OR REPLACE FUNCTION course_check(attempt_id UUID, check_id UUID, letters TEXT[],
                                        student TEXT, grp TEXT, computer TEXT,
                                        OUT correct INTEGER, OUT mark INTEGER,
                                        OUT check_no INTEGER)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = :"exam_schema", pg_temp
AS $$
DECLARE
    drawn ExamAttempt%ROWTYPE;
    stamp CONSTANT TEXT := 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"';
BEGIN
    SELECT * INTO drawn FROM ExamAttempt a WHERE a.Id = attempt_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no such attempt' USING ERRCODE = 'CE002';
    END IF;
    SELECT c.Correct, c.Mark, c.CheckNo INTO correct, mark, check_no
        FROM ExamCheck c WHERE c.Id = check_id AND c.Attempt = attempt_id;
    IF FOUND THEN
        RETURN;
    END IF;
    IF check_id IS NULL OR letters IS NULL OR array_ndims(letters) <> 1 OR
        cardinality(letters) <> cardinality(drawn.Questions) OR
        EXISTS (SELECT 1 FROM unnest(letters) AS l WHERE l IS NULL OR l NOT IN ('A', 'B', 'C', 'D')) THEN
        RAISE EXCEPTION 'wrong answers for the attempt' USING ERRCODE = 'CE003';
    END IF;
    SELECT count(*) INTO correct
        FROM unnest(letters, drawn.Keys) AS x (letter, key) WHERE x.letter = x.key;
    -- The marks of the test program, count for count.
    mark := CASE WHEN correct >= 18 THEN 5 WHEN correct >= 15 THEN 4 WHEN correct >= 10 THEN 3
                 ELSE 2 END;
    UPDATE ExamAttempt a SET Checks = a.Checks + 1 WHERE a.Id = attempt_id
        RETURNING a.Checks INTO check_no;
    INSERT INTO ExamCheck (Id, Attempt, CheckNo, Correct, Mark)
        VALUES (check_id, attempt_id, check_no, correct, mark);
    IF student IS NOT NULL THEN
        INSERT INTO Journal (Attempt, CheckNo, Student, Grp, Computer, Began, Checked, Correct,
                             Mark, Questions, Answers, Keys)
        VALUES (attempt_id::TEXT, check_no, left(student, 100), left(coalesce(grp, ''), 100),
                left(coalesce(computer, ''), 255),
                to_char(drawn.Began AT TIME ZONE 'UTC', stamp),
                to_char(now() AT TIME ZONE 'UTC', stamp), correct, mark,
                array_to_string(drawn.Questions, ' '), array_to_string(letters, ' '),
                (SELECT string_agg(coalesce(nullif(k, ''), '-'), ' ' ORDER BY i)
                 FROM unnest(drawn.Keys) WITH ORDINALITY AS u (k, i)));
    END IF;
END
$$;

REVOKE ALL ON FUNCTION course_draw() FROM PUBLIC;
REVOKE ALL ON FUNCTION course_check(UUID, UUID, TEXT[], TEXT, TEXT, TEXT) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION course_draw() TO :"reader", :"writer";
GRANT EXECUTE ON FUNCTION course_check(UUID, UUID, TEXT[], TEXT, TEXT, TEXT) TO :"reader", :"writer";

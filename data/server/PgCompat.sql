-- The functions and operators of the PMS dialect that PostgreSQL lacks or
-- has in another form, kept in the schema qor_compat, which each connection
-- puts before pg_catalog in its search path (so TO_DATE gives a timestamp,
-- and a date minus a date is a number of days as in the PMS dialect).
-- Each statement ends with a semicolon alone at the end of its last line.
CREATE SCHEMA IF NOT EXISTS qor_compat
;
CREATE SCHEMA IF NOT EXISTS sec_ctx
;
-- The server's now, unless the session was told to follow the program's
-- clock (qor_compat.now, set by a connection that asks for it).
CREATE OR REPLACE FUNCTION qor_compat.sysdate() RETURNS timestamp
  LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(pg_catalog.current_setting('qor_compat.now', true), '')::timestamp,
                    LOCALTIMESTAMP(0)) $$
;
CREATE OR REPLACE FUNCTION qor_compat.to_date(text, text) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.to_timestamp($1, $2)::timestamp $$
;
CREATE OR REPLACE FUNCTION qor_compat.to_date(text) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.to_timestamp($1, 'DD.MM.YYYY HH24:MI:SS')::timestamp $$
;
CREATE OR REPLACE FUNCTION qor_compat.to_char(numeric) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.trim_scale($1)::text $$
;
CREATE OR REPLACE FUNCTION qor_compat.to_char(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$
;
CREATE OR REPLACE FUNCTION qor_compat.to_char(timestamp) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.to_char($1, 'DD.MM.YYYY HH24:MI:SS') $$
;
CREATE OR REPLACE FUNCTION qor_compat.to_number(text) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.trim_scale(NULLIF(pg_catalog.btrim($1), '')::numeric) $$
;
CREATE OR REPLACE FUNCTION qor_compat.to_number(numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$
;
CREATE OR REPLACE FUNCTION qor_compat.trunc(timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.date_trunc('day', $1) $$
;
CREATE OR REPLACE FUNCTION qor_compat.trunc(timestamp, text) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$
    SELECT pg_catalog.date_trunc(CASE pg_catalog.upper($2) WHEN 'MM' THEN 'month' WHEN 'MONTH' THEN 'month'
                                   WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'HH' THEN 'hour'
                                   WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute' ELSE 'day' END, $1) $$
;
CREATE OR REPLACE FUNCTION qor_compat.add_months(timestamp, numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT $1 + pg_catalog.make_interval(months => $2::int) $$
;
CREATE OR REPLACE FUNCTION qor_compat.instr(text, text) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.strpos($1, $2) $$
;
CREATE OR REPLACE FUNCTION qor_compat.sys_context(text, text) RETURNS text
  LANGUAGE sql STABLE AS $$
    SELECT NULLIF(pg_catalog.current_setting(pg_catalog.lower($1) || '.' || pg_catalog.lower($2), true), '') $$
;
CREATE OR REPLACE FUNCTION sec_ctx.set_hotel_id(text) RETURNS void
  LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_catalog.set_config('ht_ctx.hotel_id', $1, false); END $$
;
CREATE OR REPLACE FUNCTION qor_compat.ts_plus_days(timestamp, numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT $1 + pg_catalog.make_interval(secs => ($2 * 86400)::double precision) $$
;
CREATE OR REPLACE FUNCTION qor_compat.ts_minus_days(timestamp, numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT $1 - pg_catalog.make_interval(secs => ($2 * 86400)::double precision) $$
;
CREATE OR REPLACE FUNCTION qor_compat.ts_diff_days(timestamp, timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT (pg_catalog.date_part('epoch', $1 OPERATOR(pg_catalog.-) $2) / 86400)::numeric $$
;
CREATE OR REPLACE VIEW qor_compat.col AS
  SELECT pg_catalog.upper(table_name::text) AS tname, pg_catalog.upper(column_name::text) AS cname,
         pg_catalog.upper(data_type::text) AS coltype, numeric_scale AS scale
  FROM information_schema.columns WHERE table_schema = pg_catalog.current_schema()
;
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator o JOIN pg_catalog.pg_namespace n ON n.oid = o.oprnamespace
                 WHERE n.nspname = 'qor_compat' AND o.oprname = '+') THEN
    CREATE OPERATOR qor_compat.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = qor_compat.ts_plus_days);
    CREATE OPERATOR qor_compat.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = qor_compat.ts_minus_days);
    CREATE OPERATOR qor_compat.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = qor_compat.ts_diff_days);
  END IF;
END $$
;

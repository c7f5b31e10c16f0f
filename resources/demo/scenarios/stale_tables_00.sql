-- Workstation 00 ended without its exit command: its work tables and both
-- price locks are left behind.
SET NAMES utf8mb4;
DROP TABLE IF EXISTS _00_psmes, _00_zsmes, _00_vsmes, _00_kzmeny, _00_kvyber2;
CREATE TABLE _00_psmes SELECT * FROM ksmes LIMIT 1, 0;
CREATE TABLE _00_zsmes SELECT * FROM ksmes LIMIT 1, 0;
CREATE TABLE _00_vsmes SELECT * FROM ksmes LIMIT 1, 0;
CREATE TABLE _00_kzmeny (kdy DATETIME NOT NULL);
INSERT INTO _00_kzmeny SET kdy = '2026-01-13 07:58:02';
CREATE TABLE _00_kvyber2 SELECT partiecela, nc, nomenkla, druh, odruda, stupen FROM skarta LIMIT 10;

-- Workstation 07 ended without its exit command: its work tables, its
-- sale-price lock and its lock time are left behind.
SET NAMES utf8mb4;
DROP TABLE IF EXISTS _07_psmes, _07_zsmes, _07_kzmeny, _07_kvyber, _07_kvyber2;
CREATE TABLE _07_psmes SELECT * FROM ksmes WHERE nazevs = 'Parková směs';
CREATE TABLE _07_zsmes SELECT * FROM ksmes LIMIT 1, 0;
CREATE TABLE _07_kzmeny (kdy DATETIME NOT NULL);
INSERT INTO _07_kzmeny SET kdy = '2026-01-14 16:47:30';
CREATE TABLE _07_kvyber SELECT partiecela, lomeni, nc, zustatek AS dzustatek, nomenkla, druh, odruda,
  stupen FROM skarta LIMIT 10;
CREATE TABLE _07_kvyber2 SELECT * FROM _07_kvyber;

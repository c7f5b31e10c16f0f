-- Workstation 02 holds the sale-price lock, taken at a known time; its owner
-- is named in dealertopc.
SET NAMES utf8mb4;
DROP TABLE IF EXISTS _02_zsmes, _02_kzmeny;
CREATE TABLE _02_zsmes SELECT * FROM ksmes LIMIT 1, 0;
CREATE TABLE _02_kzmeny (kdy DATETIME NOT NULL);
INSERT INTO _02_kzmeny SET kdy = '2026-01-15 08:12:47';

-- Workstation 05 holds the sale-price lock; dealertopc has no row for it.
SET NAMES utf8mb4;
DROP TABLE IF EXISTS _05_zsmes, _05_kzmeny;
CREATE TABLE _05_zsmes SELECT * FROM ksmes LIMIT 1, 0;
CREATE TABLE _05_kzmeny (kdy DATETIME NOT NULL);
INSERT INTO _05_kzmeny SET kdy = '2026-01-16 13:05:09';

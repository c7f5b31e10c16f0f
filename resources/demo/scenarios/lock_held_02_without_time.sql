-- Workstation 02 has a sale-price lock table but no lock-time table: it
-- created its lock while another workstation held the lock.
SET NAMES utf8mb4;
DROP TABLE IF EXISTS _02_zsmes, _02_kzmeny;
CREATE TABLE _02_zsmes SELECT * FROM ksmes LIMIT 1, 0;

-- The older layout of the module-start history: 9 columns, filled
-- positionally (identity, module, PC, cost centre, an empty text, start
-- time, address, user, computer).
SET NAMES utf8mb4;
DROP TABLE IF EXISTS historiem;
CREATE TABLE historiem (
  id        INT         NOT NULL AUTO_INCREMENT,
  modul     VARCHAR(20) NOT NULL DEFAULT '',
  pc        CHAR(2)     NOT NULL DEFAULT '',
  stredisko VARCHAR(4)  NOT NULL DEFAULT '',
  poznamka  VARCHAR(40) NOT NULL DEFAULT '',
  datumcas  DATETIME    NULL,
  ipadr     VARCHAR(15) NOT NULL DEFAULT '',
  uzivatel  VARCHAR(64) NOT NULL DEFAULT '',
  pocitac   VARCHAR(64) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;
INSERT INTO historiem VALUES
  (NULL, 'Mixolvar', '02', '20', '', '2024-03-04 07:31:12', '192.168.10.22', 'petr', 'OBCHOD-02'),
  (NULL, 'Dispo', '07', '10', '', '2024-03-04 07:45:40', '192.168.10.27', 'mirek', 'SKLAD-07');

-- The shared tables of the seed trader's database, as mixolvar reads and
-- writes them. This file is UTF-8; load it with a UTF-8 client connection
-- (the first statement below sets one). Text is stored as Unicode
-- (utf8mb4); the program's connection speaks cp1250 and the server converts.
--
-- One character set and collation for every text column and for the
-- database itself (the loader creates it so): the program's work tables copy
-- their columns from these tables, and its string literals arrive in the
-- database's character set ("SET CHARACTER SET" makes it the connection's),
-- so a database of another character set would lose Czech letters, and
-- columns of two collations would fail to join.
--
-- Text and number columns are NOT NULL with a default wherever the program
-- inserts rows that leave columns out: the rows a statement leaves out take
-- '' and 0, which the work-table script and the reports rely on (a priced
-- seed without stock must get the batch number '' so that its names are
-- filled in).

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION';

-- Stock cards: one row per batch. A batch is offered only when its number has
-- exactly 16 characters, its species and variety are not 0 and its unit is
-- the workstation's unit.
CREATE TABLE skarta (
  partiecela VARCHAR(20) NOT NULL DEFAULT '',
  lomeni     INT         NOT NULL DEFAULT 0,
  nc         DOUBLE      NOT NULL DEFAULT 0,
  zustatek   DOUBLE      NOT NULL DEFAULT 0,
  rezervace  DOUBLE      NOT NULL DEFAULT 0,
  nomenkla   VARCHAR(20) NOT NULL DEFAULT '',
  druh       INT         NOT NULL DEFAULT 0,
  odruda     INT         NOT NULL DEFAULT 0,
  stupen     VARCHAR(4)  NOT NULL DEFAULT '',
  mj         VARCHAR(2)  NOT NULL DEFAULT '',
  PRIMARY KEY (partiecela),
  KEY skarta_seed (druh, odruda, stupen),
  KEY skarta_nomenkla (nomenkla)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- Catalogue: one row per species, variety and grade.
CREATE TABLE cenik (
  druh     INT         NOT NULL DEFAULT 0,
  odruda   INT         NOT NULL DEFAULT 0,
  stupen   VARCHAR(4)  NOT NULL DEFAULT '',
  nomenkla VARCHAR(20) NOT NULL DEFAULT '',
  naz_dru  VARCHAR(40) NOT NULL DEFAULT '',
  naz_odru VARCHAR(40) NOT NULL DEFAULT '',
  PRIMARY KEY (nomenkla),
  UNIQUE KEY cenik_seed (druh, odruda, stupen)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- Sale prices per customer (ico '' holds the general prices). Several rows
-- per customer and seed may exist until the next de-duplication, so the
-- seed key is not unique.
CREATE TABLE kceny (
  ico          VARCHAR(12) NOT NULL DEFAULT '',
  druh         INT         NOT NULL DEFAULT 0,
  odruda       INT         NOT NULL DEFAULT 0,
  stupen       VARCHAR(4)  NOT NULL DEFAULT '',
  misto        VARCHAR(40) NOT NULL DEFAULT '',
  nazevpartner VARCHAR(80) NOT NULL DEFAULT '',
  pc           DOUBLE      NOT NULL DEFAULT 0,
  ec           DOUBLE      NOT NULL DEFAULT 0,
  ncd          DOUBLE      NOT NULL DEFAULT 0,
  nch          DOUBLE      NOT NULL DEFAULT 0,
  ncd2         DOUBLE      NOT NULL DEFAULT 0,
  nch2         DOUBLE      NOT NULL DEFAULT 0,
  ncpopis      VARCHAR(60) NOT NULL DEFAULT '',
  nomenkla     VARCHAR(20) NOT NULL DEFAULT '',
  KEY kceny_seed (ico, druh, odruda, stupen),
  KEY kceny_nomenkla (nomenkla)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- Purchase prices (bounds) per customer, the same layout.
CREATE TABLE kcenyn LIKE kceny;
ALTER TABLE kcenyn RENAME INDEX kceny_seed TO kcenyn_seed,
                   RENAME INDEX kceny_nomenkla TO kcenyn_nomenkla;

-- Saved mixtures, one row per component, in the column order the program
-- copies positionally ("insert into ksmes select * from ..."). Inserting id 0
-- numbers the row (the server's sql_mode is empty).
CREATE TABLE ksmes (
  id       INT         NOT NULL AUTO_INCREMENT,
  druh     INT         NOT NULL DEFAULT 0,
  odruda   INT         NOT NULL DEFAULT 0,
  stupen   VARCHAR(4)  NOT NULL DEFAULT '',
  naz_dru  VARCHAR(40) NOT NULL DEFAULT '',
  naz_odru VARCHAR(40) NOT NULL DEFAULT '',
  procent  DOUBLE      NOT NULL DEFAULT 0,
  cena     DOUBLE      NOT NULL DEFAULT 0,
  pc       DOUBLE      NOT NULL DEFAULT 0,
  nazevs   VARCHAR(60) NOT NULL DEFAULT '',
  idents   INT         NOT NULL DEFAULT 0,
  nomenkla VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ksmes_nazevs (nazevs),
  KEY ksmes_idents (idents)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- Customers; lic_vnitro 'N' keeps a customer out of the program's list.
CREATE TABLE adresar (
  ico        VARCHAR(12) NOT NULL,
  nazevpodni VARCHAR(80) NOT NULL DEFAULT '',
  posta      VARCHAR(40) NOT NULL DEFAULT '',
  lic_vnitro CHAR(1)     NOT NULL DEFAULT 'A',
  PRIMARY KEY (ico)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- The person working at each PC number.
CREATE TABLE dealertopc (
  pc    CHAR(2)     NOT NULL,
  jmeno VARCHAR(40) NOT NULL DEFAULT '',
  PRIMARY KEY (pc)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- Module starts (the current layout of 10 columns; scenarios/ has the older
-- one of 9).
CREATE TABLE historiem (
  id           INT         NOT NULL AUTO_INCREMENT,
  modul        VARCHAR(20) NOT NULL DEFAULT '',
  pc           CHAR(2)     NOT NULL DEFAULT '',
  stredisko    VARCHAR(4)  NOT NULL DEFAULT '',
  datumcas     DATETIME    NULL,
  ipadr        VARCHAR(15) NOT NULL DEFAULT '',
  computeruser VARCHAR(64) NOT NULL DEFAULT '',
  computername VARCHAR(64) NOT NULL DEFAULT '',
  mdatumcas    DATETIME    NULL,
  mverze       VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- Production plan.
CREATE TABLE kplansmes (
  id           INT          NOT NULL AUTO_INCREMENT,
  idents       INT          NOT NULL DEFAULT 0,
  mnozstvi     DOUBLE       NOT NULL DEFAULT 0,
  majitelsmesi VARCHAR(100) NOT NULL DEFAULT '',
  zarazeno     DATE         NULL,
  pc           DOUBLE       NOT NULL DEFAULT 0,
  hotovo       CHAR(1)      NOT NULL DEFAULT 'N',
  PRIMARY KEY (id),
  KEY kplansmes_idents (idents)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- Order queue.
CREATE TABLE objnet (
  id       INT          NOT NULL AUTO_INCREMENT,
  dealer   VARCHAR(6)   NOT NULL DEFAULT '',
  sezona   VARCHAR(4)   NOT NULL DEFAULT '',
  ico      VARCHAR(12)  NOT NULL DEFAULT '',
  znakdod  INT          NOT NULL DEFAULT 0,
  druh     VARCHAR(6)   NOT NULL DEFAULT '',
  codruda  VARCHAR(6)   NOT NULL DEFAULT '',
  stupen   VARCHAR(4)   NOT NULL DEFAULT '',
  mnozstvi DOUBLE       NOT NULL DEFAULT 0,
  mj       VARCHAR(2)   NOT NULL DEFAULT '',
  obal     VARCHAR(10)  NOT NULL DEFAULT '',
  sklad    VARCHAR(6)   NOT NULL DEFAULT '',
  moridlo  VARCHAR(15)  NOT NULL DEFAULT '',
  stav     INT          NOT NULL DEFAULT 0,
  pc       DOUBLE       NOT NULL DEFAULT 0,
  pozna1   VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY objnet_ico (ico)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

-- Sending protocol: exactly these 4 columns (the program inserts
-- positionally), one "email" row per cost centre.
CREATE TABLE protokol (
  id        INT         NOT NULL AUTO_INCREMENT,
  stredisko VARCHAR(4)  NOT NULL DEFAULT '',
  typ       VARCHAR(10) NOT NULL DEFAULT '',
  text      MEDIUMTEXT  NULL,
  PRIMARY KEY (id),
  KEY protokol_centre (stredisko, typ)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_czech_ci;

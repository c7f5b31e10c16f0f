-- Cost centre 10 (the demo workstation's) already has its e-mail protocol.
SET NAMES utf8mb4;
DELETE FROM protokol WHERE stredisko = '10' AND typ = 'email';
INSERT INTO protokol (stredisko, typ, text) VALUES ('10', 'email', CONCAT_WS('\r\n',
  'Protokol odeslání jednotlivého emailu ze dne: 09.01.2026',
  'Číslo PC: 01, středisko: 10',
  '--------------------',
  'Odesílání emailu pro: agro@vysocina.example, obsah:',
  'Cenova nabidka smesi',
  '',
  '',
  'Čas vygenerovaného emailu: 09.01.2026 10:02:55',
  '--------------------',
  ' ',
  ''));

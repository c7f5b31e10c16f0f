5UPDATE T SET A = ? -- set a
WHERE ID = ? AND B = q'[it's ?]' -- ?
0SELECT `a?b`, 'x\'?', "q" FROM t /* c */ WHERE id = ? -- ?
# ?
AND b <=> 1.5e3 LIMIT 0x1F
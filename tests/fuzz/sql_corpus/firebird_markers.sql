3UPDATE T SET "c?" = ? -- a, ?
/* /* ? */ WHERE ID = ? AND N = 'it''s ?'
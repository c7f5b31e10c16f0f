4SELECT TOP 5 [Order Details].[x?], @@rowcount, #tmp.a, N'?' FROM t /* x /* y */ ? */ WHERE id = ? -- ?
GO
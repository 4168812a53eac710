-- Lookup of imported words by their source.
CREATE INDEX IF NOT EXISTS word_status ON WORD (STATUS);
CREATE INDEX IF NOT EXISTS word_ext_source ON WORD (EXT_SOURCE, EXT_SOURCE_ID);

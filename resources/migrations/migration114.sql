-- The word table's indexes, made anew after the old ones were dropped.
CREATE INDEX IF NOT EXISTS word_ext_source ON WORD (EXT_SOURCE, EXT_SOURCE_ID);
CREATE INDEX IF NOT EXISTS word_picture_id ON WORD (PICTURE_ID);

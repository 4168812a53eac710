-- Indexes for the statistics and the audio of a word.
CREATE INDEX IF NOT EXISTS log_word_id ON LOG (WORD_ID);
CREATE INDEX IF NOT EXISTS log_local_date ON LOG (LOCAL_DATE);
CREATE INDEX IF NOT EXISTS word_audio_word_id ON WORD_AUDIO (WORD_ID);

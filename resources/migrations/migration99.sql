-- Pronunciation variants of an audio recording.
ALTER TABLE AUDIO ADD COLUMN VAR INTEGER;

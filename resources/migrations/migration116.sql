-- The hours of the day with the most answers read the log by time.
CREATE INDEX log_timestamp ON log (timestamp);

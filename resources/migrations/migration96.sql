-- A day's goal can be raised during the day; it starts equal to the goal.
ALTER TABLE DAILY_GOAL ADD COLUMN ADJUSTED_GOAL INTEGER;
UPDATE DAILY_GOAL SET ADJUSTED_GOAL = GOAL;

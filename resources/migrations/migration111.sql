-- Category flags hold only 0 and 1; words of a category are found by the category.
UPDATE CATEGORY SET IS_SELECTED = 1 WHERE IS_SELECTED NOT IN (0, 1);
UPDATE CATEGORY SET IS_CUSTOM = 1 WHERE IS_CUSTOM NOT IN (0, 1);
CREATE INDEX IF NOT EXISTS word_category_category_id ON WORD_CATEGORY (CATEGORY_ID);

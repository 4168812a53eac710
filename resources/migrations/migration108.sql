-- Every picture names its source: pictures from before sources were kept count as the learner's.
UPDATE PICTURE SET SOURCE = 'user' WHERE SOURCE IS NULL;
UPDATE PICTURE SET SOURCE_ID = CAST(ID AS TEXT) WHERE SOURCE_ID IS NULL;

#include "persistence/repository/RepositoryIndexes.h"

const std::vector<std::string>& repositoryIndexStatements()
{
    static const std::vector<std::string> statements = {
        "CREATE INDEX IF NOT EXISTS word_word ON word (word)",
        // Queue look-ups of the learning queues, with the due time of each direction.
        "CREATE INDEX IF NOT EXISTS word_due_rec ON word (q_rec, (t_rec + i_rec))",
        "CREATE INDEX IF NOT EXISTS word_due_rep ON word (q_rep, (t_rep + i_rep))",
        // Transition counts by day, and the other direction's row of a transition (both covering).
        "CREATE INDEX IF NOT EXISTS log_transition ON log (queue, nqueue, local_date, mode, flags, word_id)",
        "CREATE INDEX IF NOT EXISTS log_word_transition ON log (word_id, queue, nqueue, mode, flags, local_date)",
    };
    return statements;
}

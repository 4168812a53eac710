/*
 * Holds the one process-wide ad host factory, created empty on first use.
 */
#include "study/StudyAdsHost.h"

StudyAdsHostFactory& studyAdsHostFactory()
{
    static StudyAdsHostFactory factory;
    return factory;
}

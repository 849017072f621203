/*
 * Holds the site address that Main::Translate() builds from the interface language.
 */
#include "app/Edition.h"

QString domain;

// Whether a run searches beyond its session: the host's processes for engines in other
// Wine prefixes and for lc2e, and the bridge to lc2e. Off, the search and the bridge find
// nothing, and every row is the row of a machine with nothing beyond the session; the
// tests build runners both ways and compare what they show.
#pragma once

enum class BeyondSessionSearch { On, Off };

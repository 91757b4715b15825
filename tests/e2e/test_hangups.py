"""Every hang-up, on every line: each kind of line, cut off in each state of a
session by each ending, leaves a door that exits 0 at once, with the drop file
written back and the line's settings as the door found them. The cases and
the line kinds are in hangups.py; a kind's cases run side by side."""

from concurrent.futures import ThreadPoolExecutor

import pytest

from hangups import ENDINGS, LINE_KINDS, STALLED, STATES, all_cases, applies, run_case


@pytest.mark.parametrize("kind", list(LINE_KINDS))
def test_every_state_and_ending(tmp_path, kind):
    cases = [(state, ending) for state in STATES for ending in ENDINGS
             if applies(kind, state) and ending != STALLED]
    with ThreadPoolExecutor(max_workers=6) as pool:
        outcomes = list(pool.map(
            lambda n_case: run_case(tmp_path / ("case%d" % n_case[0]), kind, *n_case[1]),
            enumerate(cases)))
    failed = [o.describe() for o in outcomes if not o.ok]
    assert not failed, "\n".join(failed)


def test_a_stalled_caller_is_ended_by_the_calls_time(tmp_path):
    """A caller who stops reading and keeps typing, in every state on every
    line, with one minute to play: the door ends the call once the minute
    is up (exit 0, the drop file written back), whatever it was sending.
    The cases wait out their minute side by side."""
    cases = all_cases([STALLED])
    with ThreadPoolExecutor(max_workers=len(cases)) as pool:
        outcomes = list(pool.map(
            lambda n_case: run_case(tmp_path / ("stall%d" % n_case[0]), *n_case[1]),
            enumerate(cases)))
    failed = [o.describe() for o in outcomes if not o.ok]
    assert not failed, "\n".join(failed)

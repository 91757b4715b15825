"""A line that fails for good is a hang-up: the door exits 0 with the drop
file written back, and never spins on it. The CPU figure is measured in
bench/failing_lines_bench.py; here it is only checked loosely."""

import pytest

from failing_lines import CASES, HOLD, run_case


@pytest.mark.parametrize("name", list(CASES))
def test_a_failing_line_is_a_hang_up(tmp_path, name):
    o = run_case(tmp_path, name)
    assert o.exit_code == 0 and o.written_back, o.describe()
    # Near zero: well under a tenth of the time it was held.
    assert o.cpu < HOLD / 10, o.describe()

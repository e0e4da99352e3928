"""The program the scenarios test unless told another: the plain build's,
or the one scripts/run built where there is no plain build."""

import os

import pytest

from checks import built_program, check


@pytest.mark.parametrize("built, found", [
    (["build/test", "build/release"], "build/test"),
    (["build/release"], "build/release"),
    ([], "build/test"),
], ids=["both builds", "only the release build", "no build"])
def test_the_built_program_is_found(tmp_path, built, found):
    for build in built:
        program = tmp_path / build / "src/app/typed-list"
        program.parent.mkdir(parents=True)
        program.write_text("#!/bin/sh\n")
        program.chmod(0o755)
    # Where none is built, the plain build's is named, as the one to build.
    expected = os.path.join(tmp_path, found, "src/app/typed-list")
    check(built_program(str(tmp_path)) == expected,
          f"with {built} built, {built_program(str(tmp_path))} is taken, not {expected}")

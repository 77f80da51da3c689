# Makes an asset folder for runs that need ads to fill: the project's assets with an "Ads Settings"
# of tests/e2e/fixtures whose ids the simulated networks fill (the shipped settings hold
# placeholders, which never fill). COPY_FILE always copies: file(COPY) skips a file whose
# timestamp matches, which a fresh checkout can give the fixture and the shipped asset alike.
#   -DSRC=<project assets>  -DFIXTURE=<settings asset>  -DDEST=<folder, replaced>
file(REMOVE_RECURSE "${DEST}")
file(COPY "${SRC}/" DESTINATION "${DEST}")
file(COPY_FILE "${FIXTURE}" "${DEST}/Trellis/Resources/Ads Settings.asset")

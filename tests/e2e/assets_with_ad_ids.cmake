# Makes an asset folder for runs that need ads to fill: the project's assets with the "Ads Settings"
# of tests/e2e/fixtures, whose first interstitial id is one the simulated network knows (the
# shipped settings hold placeholders, which never fill).
#   -DSRC=<project assets>  -DFIXTURE=<settings asset>  -DDEST=<folder, replaced>
file(REMOVE_RECURSE "${DEST}")
file(COPY "${SRC}/" DESTINATION "${DEST}")
file(COPY_FILE "${FIXTURE}" "${DEST}/Trellis/Resources/Ads Settings.asset")

# fish completion for kerfa-cut

# Folders, and the files whose extension is one of the arguments.
function __kerfa_cut_files
    set -l token (commandline -ct)
    set -l pattern '\.('(string join '|' $argv)')$'
    for f in $token*
        if test -d $f
            echo $f/
        else if string match -qir -- $pattern $f
            echo $f
        end
    end
end

# Whether IMAGE is on the command line already.
function __kerfa_cut_picture_given
    set -l tokens (commandline -opc)
    set -e tokens[1]
    set -l skip 0
    for t in $tokens
        if test $skip -gt 0
            set skip (math $skip - 1)
            continue
        end
        switch $t
            case --grid --split --tile --lines --auto-tolerance --auto-depth --gutter --offset --merge --background --tolerance --save-grid --name --manifest --html --boxes --jpeg-quality --gif-left --gif-top -o -j
                set skip 1
            case --atlas
                set skip 2
            case '-*'
            case '*'
                return 0
        end
    end
    return 1
end

complete -c kerfa-cut -f
complete -c kerfa-cut -n 'not __kerfa_cut_picture_given' -a '(__kerfa_cut_files bmp jpg jpeg tif tiff gif pcx tga png webp wmf emf)'
complete -c kerfa-cut -n '__kerfa_cut_picture_given' -a '(__kerfa_cut_files bmp gif jpg pcx png tga tif webp)'

complete -c kerfa-cut -l grid -x -a '(__kerfa_cut_files grd)' -d 'The grid of a Kerfa grid file'
complete -c kerfa-cut -l split -x -d 'COLSxROWS columns and rows of equal size'
complete -c kerfa-cut -l tile -x -d 'Tiles of WxH pixels'
complete -c kerfa-cut -l lines -x -d 'Full lines at rows (h) and columns (v)'
complete -c kerfa-cut -l auto-grid -d 'Find the cut lines in the picture'
complete -c kerfa-cut -l auto-tolerance -x -d 'Largest difference within one colour'
complete -c kerfa-cut -l auto-depth -x -d 'Levels of tiles searched again'
complete -c kerfa-cut -l sprites -d 'A box for each region that is not empty'
complete -c kerfa-cut -l merge -x -d 'Regions this close are one box'
complete -c kerfa-cut -l gutter -x -d 'Pixels between tiles'
complete -c kerfa-cut -l offset -x -d 'Margin before the first column and row'
complete -c kerfa-cut -l trim -d 'Cut each box to what it holds'
complete -c kerfa-cut -l skip-empty -d 'Leave out boxes that hold nothing'
complete -c kerfa-cut -l pad -d 'Pad edge tiles to the tile size'
complete -c kerfa-cut -l background -x -d 'The colour of empty pixels, #RRGGBB'
complete -c kerfa-cut -l tolerance -x -d 'Largest difference from the background'
complete -c kerfa-cut -l atlas -x -a 'json-hash json-array' -d 'Also write a texture atlas (FORMAT FILE)'
complete -c kerfa-cut -s o -x -a '(__fish_complete_directories)' -d 'Write into this folder'
complete -c kerfa-cut -s j -x -d 'Pictures cut at a time'
complete -c kerfa-cut -l save-grid -x -a '(__kerfa_cut_files grd)' -d 'Also save the grid'
complete -c kerfa-cut -l name -x -d 'Name each file by a template'
complete -c kerfa-cut -l no-clobber -d 'Write nothing when a file to write exists'
complete -c kerfa-cut -l force -d 'Cut even when the boxes add up to more than four times the picture'
complete -c kerfa-cut -l manifest -x -a '(__kerfa_cut_files json)' -d 'Also write a JSON record'
complete -c kerfa-cut -l html -x -a '(__kerfa_cut_files htm html)' -d 'Also write a page of the slices'
complete -c kerfa-cut -l boxes -x -d 'Write only these boxes'
complete -c kerfa-cut -l list -d 'Print the boxes, write no files'
complete -c kerfa-cut -l jpeg-quality -x -d 'JPEG quality, 0 to 100'
complete -c kerfa-cut -l webp-lossy -d 'Write lossy WebP files'
complete -c kerfa-cut -l gif-interlaced -d 'Write interlaced GIF files'
complete -c kerfa-cut -l gif-transparent -d 'Mark palette entry 0 transparent'
complete -c kerfa-cut -l gif-left -x -d 'GIF image left position'
complete -c kerfa-cut -l gif-top -x -d 'GIF image top position'
complete -c kerfa-cut -l lossless -d 'Copy JPEG boxes on the block grid without decoding'
complete -c kerfa-cut -l lossless=snap -d 'As --lossless, widening boxes to the block grid'
complete -c kerfa-cut -l help -d 'Show the help and exit'
complete -c kerfa-cut -l version -d 'Show the version and exit'

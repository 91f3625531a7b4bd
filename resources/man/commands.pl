#!/usr/bin/perl
# Writes a help2man include file with a COMMANDS section: every subcommand of
# PROGRAM (and theirs in turn), each with its description, usage, arguments
# and options as the subcommand's own --help prints them. The page follows
# the program, so a new subcommand appears without editing anything here.
#
#   perl commands.pl NAME PROGRAM OUT
use strict;
use warnings;

my ($name, $program, $out) = @ARGV;
die "usage: commands.pl NAME PROGRAM OUT\n" unless defined $out;

# The program's help for the words given, run under its own name so that
# "Usage:" shows the name, not the build's path.
sub help {
    my @words = @_;
    my $pid = open(my $fh, '-|') // die "cannot run $program: $!\n";
    if ($pid == 0) {
        open(STDERR, '>&', \*STDOUT);
        exec {$program} $name, @words, '--help' or die "cannot run $program: $!\n";
    }
    local $/;
    my $text = <$fh>;
    close($fh) or die "$program @words --help failed\n";
    return $text;
}

sub roff {
    my ($text) = @_;
    $text =~ s/\\/\\e/g;
    $text =~ s/-/\\-/g;
    $text =~ s/^([.'])/\\&$1/;
    return $text;
}

# The blocks of one help text: heading => [[term, description], ...]. An
# entry's description starts in column 30, after the term and its padding;
# a term too long for that puts its description on the next line instead.
sub blocks {
    my ($text) = @_;
    my @lines = split /\n/, $text;
    my (%blocks, $heading);
    for my $i (0 .. $#lines) {
        my $line = $lines[$i];
        if ($line =~ /^(\S[^:]*):$/) {
            $heading = $1;
            $blocks{$heading} = [];
        } elsif (defined $heading && $line =~ /^ {2}\S/) {
            my $next = $lines[$i + 1] // '';
            if ($next =~ /^ {3,}(\S.*)$/) {
                push @{$blocks{$heading}}, [substr($line, 2), $1];
            } else {
                my ($term, $what) = (substr($line, 2, 28), length($line) > 30 ? substr($line, 30) : '');
                $term =~ s/\s+$//;
                push @{$blocks{$heading}}, [$term, $what];
            }
        } elsif ($line eq '') {
            undef $heading;
        }
    }
    return \%blocks;
}

my $page = "[COMMANDS]\n";

sub command {
    my @words = @_;
    my $text = help(@words);
    my ($description) = $text =~ /^(.*)\n/;
    my ($usage) = $text =~ /^Usage: (.*)$/m;
    my $blocks = blocks($text);
    $page .= '.SS "' . roff($usage) . "\"\n" . roff($description) . "\n";
    for my $heading ('Positionals', 'Options') {
        for my $entry (@{$blocks->{$heading} // []}) {
            my ($term, $what) = @$entry;
            next if $term =~ /^-h,--help\b/;
            # "--out TEXT": the option's name in bold, its value as written.
            my ($first, $rest) = $term =~ /^(\S+)(.*)$/;
            $first = $heading eq 'Options' ? '\fB' . roff($first) . '\fR' : '\fI' . roff($first) . '\fR';
            $page .= ".TP\n$first" . roff($rest) . "\n" . roff($what) . "\n";
        }
    }
    for my $entry (@{$blocks->{Subcommands} // []}) {
        command(@words, $entry->[0]);
    }
}

for my $entry (@{blocks(help())->{Subcommands} // []}) {
    command($entry->[0]);
}

open(my $fh, '>', $out) or die "cannot write $out: $!\n";
print $fh $page;
close($fh) or die "cannot write $out: $!\n";
